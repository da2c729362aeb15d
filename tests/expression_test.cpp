#include "expressions/expression.h"

#include <gtest/gtest.h>
