#pragma once

#include <string>
#include <string_view>

// Messages about a file's contents quote what they found. A line may be
// megabytes long or binary, so a message quotes a short, printable excerpt.

// At most maxBytes bytes of text, with control bytes and bytes above 0x7e
// written as \xNN (tab, CR and LF as \t, \r, \n), and "..." appended when
// text was cut.
std::string printableExcerpt(std::string_view text, size_t maxBytes = 80);

// text in double quotes for a message: a short printable excerpt, since
// names and cells come from files that may hold anything.
std::string quotedExcerpt(const std::string& text);

// text without a UTF-8 byte-order mark at its start.
std::string_view withoutByteOrderMark(std::string_view text);
