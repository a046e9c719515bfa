/*
 * Passes log text to OnLog when one is set; otherwise drops it.
 */
#include "Binocle.h"

void TBinocle::DoLog(const std::string& Text) const
{
    if (OnLog)
        OnLog(Text);
}
