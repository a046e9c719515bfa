#include "MPEntry.h"

#include "JPEGImage.h"

TMPEntry::TMPEntry() = default;

// Defined here, where TJPEGImage is complete, so that the picture is freed.
TMPEntry::~TMPEntry() = default;
