#include "program/program_test.h"
