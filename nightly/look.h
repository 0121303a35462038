// Looking without changing anything: --status (how far the log is split,
// what waits, whether a split waits to be put right) and --dry-run (what a
// run would split now). No lock is taken and no file is made or written:
// the state is read as it stands, whole, for it is only ever renamed into
// place.
//
// --status writes these lines on standard output, "NAME: value", in this
// order; a script may rely on the names and the first word of each value:
//   log: LOG
//   log file: device D, inode I | missing
//   known as: new | the same log | moved | cut back | another log, and words
//   split: N bytes (R records)
//   new: N bytes (R records)            the whole records after the offset
//   to split: E entries (R records) into D day files
//   to set aside: P pieces (R records)
//   waiting: nothing | what waits, and until when
//   pending: none | bytes A to B, put back by the next run
//   seen: never | the log's length and last change at the last run, and
//         since when runs found it so
//
// --dry-run writes what a run would do, a line each:
//   would put back: bytes A to B of an unfinished split
//   would split: E entries (R records) into D day files
//   day file NAME: R records, N bytes after
//   would set aside: what and where
//   waiting: what waits, and until when
#pragma once

#include "command_line.h"
#include "night.h"

int lookAtTheLog(Night& night, Request request);
