#pragma once
// The demo host's 导入…, 导出… and 项目计算书… menu items: a file chooser (the format by the
// extension), a progress dialog while the work takes long, and a summary of what was
// added, replaced and refused. The export and import are libenvcat's, looked up in
// the loaded library by their symbol names.

#include <functional>
#include <string>

class wxFrame;
class wxMenu;
class wxWindow;

namespace envcat::host
{
// Where an export goes: the chosen path (its extension names the format), or empty
// when cancelled. The default is the host's file chooser (Nerova::ShowFileOpenDialog,
// for a file to write).
using SaveChooser = std::function<std::string(wxWindow* parent)>;

// Appends the two items to menu, bound on frame; libraryPath is the loaded
// libenvcat.so. Items whose functions the library lacks say so when chosen. The
// import's file comes from the host's file-open service (Nerova::ShowFileOpenDialog),
// its questions and summary go through the host message service.
// The third item, 项目计算书…, asks for a project file (the file-open service) and
// where its 计算书 goes (chooseBook, by default the service for a PDF to write), then
// writes it with libenvcat's WriteProjectBook and tells its verdict or why not.
void AddInterchangeItems(wxFrame* frame, wxMenu* menu, const std::string& libraryPath,
                         SaveChooser chooseSave = {}, SaveChooser chooseBook = {});
} // namespace envcat::host
