/*
 * Turns text of unknown content into a short printable ASCII form for messages; quotedExcerpt
 * passes its text through printableExcerpt with the header's default limit.
 */
#include "results/text_excerpt.h"

#include <cstdio>

std::string printableExcerpt(std::string_view text, size_t maxBytes) {
  const bool cut = text.size() > maxBytes;
  if (cut) text = text.substr(0, maxBytes);
  std::string excerpt;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\t') {
      excerpt += "\\t";
    } else if (byte == '\r') {
      excerpt += "\\r";
    } else if (byte == '\n') {
      excerpt += "\\n";
    } else if (byte < 0x20 || byte > 0x7e) {
      char escaped[5];
      // The unsigned byte keeps this to two digits: 0xEF gives \xef, which with the closing null
      // fills the five chars. A negative char would print as ffffffef.
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      excerpt += escaped;
    } else {
      excerpt += c;
    }
  }
  if (cut) excerpt += "...";
  return excerpt;
}

std::string_view withoutByteOrderMark(std::string_view text) {
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, byteOrderMark.size()) == byteOrderMark) text.remove_prefix(byteOrderMark.size());
  return text;
}

std::string quotedExcerpt(const std::string& text) { return "\"" + printableExcerpt(text) + "\""; }
