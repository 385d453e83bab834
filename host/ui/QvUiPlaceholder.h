#pragma once
// Controls created in code in the place of a placeholder control of an XRC template
// (wxPropertyGrid has no XRC handler; the grid and picture controls are ours).

class wxWindow;

// Gives `created` the placeholder's id, name, rectangle, tab position and place in a
// sizer, then destroys the placeholder. `created` must already be a child of the
// placeholder's parent.
void QvUiReplacePlaceholder(wxWindow* placeholder, wxWindow* created);
