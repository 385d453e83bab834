#pragma once
// The face of every text of a section drawing, found through fontconfig: a CJK face
// that also covers Latin letters, digits and "°", "㎡", "—".
namespace envcat::drawing
{
inline constexpr const char* kSectionFontFamily = "Noto Sans CJK SC";
} // namespace envcat::drawing
