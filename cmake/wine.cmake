# Wine's 64-bit loader, called directly: /usr/bin/wine prints a hint about a
# missing 32-bit part on standard error. The one place that looks for it.
find_program(TAMIRO_WINE NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
find_program(TAMIRO_WINE NAMES wine64 wine)
