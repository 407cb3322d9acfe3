// The text of a number in a report: decimal, no leading zeros or blanks, and
// at most 8 characters (a longer text keeps its first 8).
#ifndef KW_ANALYSER_NUMBER_TEXT_H_
#define KW_ANALYSER_NUMBER_TEXT_H_

#include <cstdint>

#include "platform/short_string.h"

constexpr int kNumberTextMax = 8;

ShortString<255> NumberText(int32_t value);

#endif  // KW_ANALYSER_NUMBER_TEXT_H_
