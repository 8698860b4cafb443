#pragma once
// Control and command ids of Gravelin's windows; the tests find the controls by them too.

namespace batch_print::ids {

// Main window TfrmMain
inline constexpr int Panel1 = 100;
inline constexpr int Label1 = 101;
inline constexpr int Label3 = 102;
inline constexpr int cmdPrint = 103;
inline constexpr int Panel2 = 110;
inline constexpr int Label2 = 111;
inline constexpr int EditSouPath = 112;
inline constexpr int Button3 = 113;
inline constexpr int ListFiles = 120;

// PopupMenu1
inline constexpr int N1 = 201;
inline constexpr int N2 = 202;
inline constexpr int N3 = 203;
inline constexpr int N5 = 205;

inline constexpr int TimerAutoPrint = 1;

// Copies dialog TfrmInputAFloat; the buttons carry the ids that Enter and Escape send.
inline constexpr int DialogLabel1 = 301;
inline constexpr int EditFloat = 302;
inline constexpr int DialogPanel2 = 303;
inline constexpr int cmdEnsure = 1;   // IDOK
inline constexpr int cmdCancel = 2;   // IDCANCEL

}  // namespace batch_print::ids
