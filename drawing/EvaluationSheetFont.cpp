#include "EvaluationSheetFont.h"

#include "SectionFont.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-subset.h>
#include <hb.h>

#include <cstdint>

namespace envcat::drawing
{
namespace
{
// The section face as fontconfig picks it for the drawings (file and index in it), opened
// once: harfbuzz maps the file instead of reading it.
hb_face_t* SectionFace()
{
    static hb_face_t* const face = []() -> hb_face_t*
    {
        std::string file;
        int index = 0;
        if (!SectionFaceFile(false, file, index))
            return nullptr;
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
        if (!blob)
            return nullptr;
        hb_face_t* opened = hb_face_create(blob, static_cast<unsigned>(index));
        hb_blob_destroy(blob); // the face keeps its own reference
        if (hb_face_get_glyph_count(opened) == 0)
        {
            hb_face_destroy(opened);
            return nullptr;
        }
        return opened;
    }();
    return face;
}

// What a cut face's FreeType face stands on; freed with the cairo face.
struct CutFace
{
    hb_blob_t* Bytes = nullptr;
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;
};

void FreeCutFace(void* data)
{
    auto* cut = static_cast<CutFace*>(data);
    if (cut->Face)
        FT_Done_Face(cut->Face);
    if (cut->Library)
        FT_Done_FreeType(cut->Library);
    hb_blob_destroy(cut->Bytes);
    delete cut;
}

const cairo_user_data_key_t kCutFaceKey{};
} // namespace

cairo_font_face_t* CreateSheetFace(const std::vector<std::string>& texts)
{
    hb_face_t* full = SectionFace();
    if (!full)
        return nullptr;
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input)
        return nullptr;
    hb_set_t* codePoints = hb_subset_input_unicode_set(input);
    for (const std::string& text : texts)
        for (const std::uint32_t cp : CodePoints(DrawableText(text)))
            hb_set_add(codePoints, cp);
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_DESUBROUTINIZE);
    hb_face_t* subset = hb_subset_or_fail(full, input);
    hb_subset_input_destroy(input);
    if (!subset)
        return nullptr;
    auto* cut = new CutFace;
    cut->Bytes = hb_face_reference_blob(subset);
    hb_face_destroy(subset);
    unsigned int length = 0;
    const char* bytes = hb_blob_get_data(cut->Bytes, &length);
    // A library of its own: the face may be freed by cairo whenever it drops it, on
    // whatever thread, and FreeType's libraries are not shared between threads.
    if (length == 0 || FT_Init_FreeType(&cut->Library) != 0 ||
        FT_New_Memory_Face(cut->Library, reinterpret_cast<const FT_Byte*>(bytes),
                           static_cast<FT_Long>(length), 0, &cut->Face) != 0)
    {
        FreeCutFace(cut);
        return nullptr;
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(cut->Face, 0);
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(face, &kCutFaceKey, cut, FreeCutFace) != CAIRO_STATUS_SUCCESS)
    {
        cairo_font_face_destroy(face);
        FreeCutFace(cut);
        return nullptr;
    }
    return face;
}
} // namespace envcat::drawing
