/*
 * Hands runProgram a lambda that collects the week before today.
 */
#include "collector.h"
#include "date_window.h"
#include "program_frame.h"

int main() {
  return runProgram("HEBDOMAX", [] { runCollector(todayKey()); });
}
