#pragma once

#include "core/catalogue.h"

#include <vector>

// The simulator's built-in securities, in the order search suggestions list them.
std::vector<CatalogueEntry> builtInCatalogue();
