/*
 * Percent-encodes a wide string over its UTF-8 bytes, keeping only letters, digits and the four
 * unreserved marks.
 */
#include "main/services/UrlQuery.h"

#include "platform/Utf.h"

std::wstring PercentEncode(const std::wstring& value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::wstring out;
    for (const unsigned char byte : platform::ToUtf8(value))
    {
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                           byte == '~';
        if (plain)
        {
            out += static_cast<wchar_t>(byte);
            continue;
        }
        out += L'%';
        // High nibble first, then low: a space, byte 0x20, becomes %20, and é, bytes C3 A9,
        // becomes %C3%A9.
        out += static_cast<wchar_t>(kHex[byte >> 4]);
        out += static_cast<wchar_t>(kHex[byte & 0xF]);
    }
    return out;
}
