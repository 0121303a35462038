#include "collector.h"
#include "program_frame.h"

int main() {
  beginProgram("HEBDOMAX");
  runCollector();
}
