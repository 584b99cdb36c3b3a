// The tests' precompiled headers: the program's, and the test library.
#pragma once

#include "program.h"

#include <QtTest>
