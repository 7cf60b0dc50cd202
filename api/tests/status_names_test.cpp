#include "status_names_test.c"
