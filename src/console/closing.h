// Whether the console window closes when the program ends: so it is when
// the program is alone on the console (Explorer opened it for a double-click
// or a drop) and all three standard streams are that console. A shell or a
// redirected stream means someone else reads the last lines.
#pragma once

constexpr bool console_closes_with_program(unsigned long processes_on_console, bool input_console,
                                           bool output_console, bool errors_console) {
  return processes_on_console == 1 && input_console && output_console && errors_console;
}
