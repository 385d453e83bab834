#pragma once
// The material editor against another user's change, and on a read-only catalog
// (inside the library, not part of the editor's interface).

#include "CQVTimberingVapour.h"
#include "CQvUiStuffInfoDlg.h"
#include "EditConflictQuestions.h"

namespace envcat
{
// Remembers the material as the editor shows it (modify mode; add mode remembers
// nothing): its m_readVersion. vapour: the material's vapour row, null for none.
void RememberEditorVersion(CQvUiStuffInfoDlg& dlg, const CQVTimberingVapour* vapour);
// Asks about a conflict the check found (Cancel the default). True when the user wants
// the save again: after a change, over the version now stored; after a delete, as a
// new material (the editor is in add mode then).
bool AnswerMaterialConflict(CQvUiStuffInfoDlg& dlg, const MaterialCheck& check);
// On a read-only catalog: every item read-only, OK disabled and telling why.
void ShowReadOnlyIfCatalogIs(CQvUiStuffInfoDlg& dlg);
} // namespace envcat
