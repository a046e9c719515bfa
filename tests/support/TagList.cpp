/*
 * Copies the Tag of each list element into a vector, keeping the list's order.
 */
#include "TagList.h"

namespace fixture {

Tags TagsOf(const TTagList& List)
{
    Tags tags;
    for (const auto& Entry : List)
        tags.push_back(Entry->Tag);
    return tags;
}

}  // namespace fixture
