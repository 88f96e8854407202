// Static services of the editor bridge between the engine and the song host.
//
// For now it holds the running host procedure, whose progress hook the long loops of the
// working model call while a conversion runs.
#pragma once

class CArticProcView;

class CArticEditorUtil {
public:
    CArticEditorUtil() = default;

    // Stores the running procedure (null when none runs).
    static void SetView(CArticProcView* view);
    static CArticProcView* GetView();
};
