#pragma once

// Whether an information item (InfoItem) applies to a processor of this family (the
// CPUFeatures::Family value, -1 when unclassified) and revision index. Items that need a later
// family or, on family 0Fh, a later revision do not apply to earlier parts.
bool isItemApplicableTo(int item, int family, int revision);
