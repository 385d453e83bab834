#pragma once
// The demo picture as the host reads it: JPEG bytes, whatever image file the user chose.

#include "CString.h"

#include <string>

namespace envcat
{
// Said when a chosen or stored picture file is no readable image.
inline constexpr const char* kNotAPictureText = "所选文件不是可以读取的图片！";

// The picture file as JPEG bytes: a JPEG file as it is, any other image the toolkit
// reads (PNG, BMP) converted, with transparent parts on white. false when the file is
// no readable image.
bool ReadPictureAsJpeg(const CString& path, std::string& jpeg);
} // namespace envcat
