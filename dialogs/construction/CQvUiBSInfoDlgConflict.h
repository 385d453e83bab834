#pragma once
// The construction editor's save against another user's change (inside the library,
// not part of the editor's interface).

#include "CQvUiBSInfoDlg.h"
#include "ConstructionSave.h"

namespace envcat
{
// Remembers the construction as the editor was given it (modify mode; add mode
// remembers nothing): its m_readVersion.
void RememberEditorVersion(CQvUiBSInfoDlg& dlg);
// Saves the editor's records; when another user changed or deleted the construction
// since it was read, asks whether to overwrite it (or to save it as new), Cancel the
// default, and saves again on OK. source: the construction's source to write with it,
// or null; envelope likewise its absorptance and bridges. Gives the last save's result.
ConstructionSaveResult SaveEditorConstruction(CQvUiBSInfoDlg& dlg, const ChosenPicture& picture,
                                              const CQVRecordSource* source,
                                              const ConstructionEnvelopeEdit* envelope = nullptr);
// After the user kept another user's change: reads the construction with its type,
// category and composition as they are stored now into the editor's records (the
// chosen picture is dropped). False when it can no longer be read.
bool ReadStoredConstruction(CQvUiBSInfoDlg& dlg);
} // namespace envcat
