// Fixtures of the family rows, on the static engine.
#include "rules/RuleFamilies.h"

#include <gtest/gtest.h>
