/*
 * Sets and reads the font, size, face and mode of the text in a graphics port. The setters change
 * the current port; the getters read the port they are given and answer zero for null.
 */
#include "carbon/drawing/QuickDrawPorts.h"

using quickdraw::CurrentPort;

void TextFont(short familyID) {
    CurrentPort()->textFont = familyID;
}

void TextSize(short size) {
    CurrentPort()->textSize = size;
}

void TextFace(Style face) {
    CurrentPort()->textFace = face;
}

void TextMode(short mode) {
    CurrentPort()->textMode = mode;
}

short GetPortTextFont(CGrafPtr port) {
    return port ? port->textFont : 0;
}

short GetPortTextSize(CGrafPtr port) {
    return port ? port->textSize : 0;
}

Style GetPortTextFace(CGrafPtr port) {
    return port ? port->textFace : Style(0);
}

short GetPortTextMode(CGrafPtr port) {
    return port ? port->textMode : 0;
}
