#pragma once

// Speeds measured or decoded in MHz are shown rounded to the nearest mark within their hundred
// (75, 66, 50, 33 or 25 MHz past it, or a whole hundred), so that a 2329 MHz reading shows as
// the 2333 MHz the part is sold as. Family 0Fh parts run at whole hundreds only.
unsigned roundSpeed(unsigned mhz, bool wholeHundredsOnly);
