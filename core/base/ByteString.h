// The engine's byte string and its helpers.
//
// Engine texts are byte strings in code page 932 (Shift-JIS), never UTF-8; a ByteString holds
// the bytes as they are. The helpers give the clamping substring forms the engine relies on
// and a printf-style Format that always uses the "C" locale.
#pragma once

#include <string>

namespace qv {

using ByteString = std::string;

// printf-style formatting in the "C" locale ("%f" always writes a point).
ByteString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A whole number in decimal ("-12"), as Format("%lld") writes it; for the hot paths.
ByteString IntText(long long value);
// Appends IntText(value) to out.
void AppendIntText(ByteString& out, long long value);

// Substrings that clamp their arguments: a negative count or first counts as 0, a count past
// the end stops at the end.
ByteString Left(const ByteString& s, int count);
ByteString Right(const ByteString& s, int count);
ByteString Mid(const ByteString& s, int first);
ByteString Mid(const ByteString& s, int first, int count);

// Index of the first occurrence at or after start, -1 when there is none.
int Find(const ByteString& s, char c, int start = 0);
int Find(const ByteString& s, const ByteString& sub, int start = 0);

// Removes leading / trailing white space (space, tab, CR, LF, VT, FF).
ByteString TrimLeft(const ByteString& s);
ByteString TrimRight(const ByteString& s);
ByteString Trim(const ByteString& s);

// Replaces every occurrence of from (non-empty) by to; returns the number replaced.
int Replace(ByteString& s, const ByteString& from, const ByteString& to);

} // namespace qv
