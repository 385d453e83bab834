// The construction editor's demo picture: which picture it shows, the choice of a new
// one (any image the toolkit reads, stored as JPEG) and the viewer.

#include "CQvUiBSInfoDlg.h"

#include "CQvUiBSViewPicDlg.h"
#include "ConstructionPicture.h"
#include "FileCheck.h"
#include "PictureJpeg.h"
#include "QVMessage.h"
#include "QvUiServices.h"
#include "SectionPicture.h"

using Nerova::MessageIcon;

namespace
{
// The picture types this platform's files come in, in lower and in upper case (the
// file chooser matches patterns with letter case).
const char* const kPictureFilter = "墙体形象图形文件(*.jpg;*.jpeg;*.png;*.bmp)|"
                                   "*.jpg;*.JPG;*.jpeg;*.JPEG;*.png;*.PNG;*.bmp;*.BMP||";
const char* const kPictureCaption = "选择墙体形象图片";
} // namespace

void CQvUiBSInfoDlg::ShowDemoBMP(CQVBSType& type, CQVBSCode& code)
{
    m_strDemoBmpPath.clear();
    ShowDemoBMP(envcat::PictureToShow(m_bsDataAdmin, type, code));
}

void CQvUiBSInfoDlg::ShowDemoBMP(const CString& path)
{
    if (Nerova::FileExists(path))
        m_stcDemoBmp->Load(path);
    else if (!m_stcDemoBmp->GetPicturePath().empty())
        // A file was shown: the drawing of the current layers replaces it. Without a
        // file the control already holds that drawing from the last evaluation.
        envcat::ShowSectionPicture(m_stcDemoBmp, m_sectionWall, &m_sectionMaterialIds);
}

void CQvUiBSInfoDlg::OnBtnSelectdemobmp()
{
    Nerova::FileOpenRequest request;
    request.caption = kPictureCaption;
    request.filter = kPictureFilter;
    request.defaultExt = "JPG";
    request.parent = this;
    request.folder = Nerova::ChooserFolder::Pictures;
    const CString path = Nerova::ShowFileOpenDialog(request);
    if (path.empty())
        return;
    std::string jpeg;
    if (!envcat::ReadPictureAsJpeg(path, jpeg))
    {
        // Nothing is taken: the picture shown and the one to save stay as they were.
        Nerova::ShowMessage(envcat::kNotAPictureText, MessageIcon::Exclamation);
        return;
    }
    ShowDemoBMP(path);
    m_strDemoBmpPath = path;
}

void CQvUiBSInfoDlg::OnStnClickedStcdemobmp()
{
    if (m_bsCode.BSTId == 0)
        return;
    const CString shown =
        envcat::PictureToShow(m_bsDataAdmin, m_bsType, m_bsCode, m_strDemoBmpPath);
    if (shown.empty())
    {
        envcat::ViewSectionPicture(m_sectionWall, &m_sectionMaterialIds);
        return;
    }
    CQvUiBSViewPicDlg viewer(shown, nullptr);
    viewer.DoModal();
}
