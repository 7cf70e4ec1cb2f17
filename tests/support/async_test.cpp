#include "support/async_test.h"
