#pragma once
// The buttons' focus mark in the looks that the Fusion style draws. That style marks a
// focused button with a ring in the highlight colour, which is lost where the highlight is
// pale, and a flat link button gets no mark at all. While such a look is current, a focused
// push or tool button also shows the dotted mark that every background lets one see
// (saving/focus_mark.h). The radios draw that mark themselves in every look.
//
// Installed once for the whole application; the visual manager does it when it sets a look.
void InstallButtonFocusMarks();
