# A 32-bit x86 build on a 64-bit Debian machine: Debian's i686 cross compiler
# and the i386 libraries of its multiarch folders (libncurses-dev:i386,
# libgtest-dev:i386, ...). tools/i386-check makes and tests such a build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

# The programs run here as they are: the host's kernel runs i386 programs.
# pkg-config reads the i386 descriptions alone.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
