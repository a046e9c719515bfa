#pragma once
// The tag numbers of a parsed tag list, in list order, for comparisons.

#include "IFDTag.h"

#include <cstdint>
#include <vector>

namespace fixture {

using Tags = std::vector<std::uint16_t>;

Tags TagsOf(const TTagList& List);

}  // namespace fixture
