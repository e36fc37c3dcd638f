// Class and property codes of the standard suites that scripts address.
#pragma once

#include "appleevents/AEDataModel.h"

// Classes.
enum : DescType {
    // Codes are compared as four-byte values, so trailing spaces in literals such as 'obj ' and
    // 'cha ' are part of the code.
    cApplication = 'capp',
    cDocument = 'docu',
    cWindow = 'cwin',
    cFile = 'file',
    cObject = 'cobj',
    // Same value as typeProperty and formPropertyID; only the place where the code appears tells
    // them apart.
    cProperty = 'prop',
    cInsertionLoc = 'insl',
    cObjectSpecifier = 'obj ',
    cChar = 'cha ',
    cText = 'ctxt',
    cType = 'type',
    cLongInteger = 'long',
    cBoolean = 'bool',
    cList = 'list',
    cMenu = 'cmnu',
    cMenuItem = 'cmen',
};

// Properties.
enum : DescType {
    pName = 'pnam',
    pClass = 'pcls',
    // Two trailing spaces fill the four bytes; formUniqueID has the same value.
    pID = 'ID  ',
    pIndex = 'pidx',
    pDefaultType = 'deft',
    pBestType = 'pbst',
    pBounds = 'pbnd',
    pPosition = 'ppos',
    pVisible = 'pvis',
    pIsZoomed = 'pzum',
    pIsZoomable = 'iszm',
    pIsResizable = 'prsz',
    pIsModal = 'pmod',
    pIsFloating = 'isfl',
    pHasCloseBox = 'hclb',
    pHasTitleBar = 'ptit',
    pIsModified = 'imod',
    pIsStationeryPad = 'pspd',
    pIsFrontProcess = 'pisf',
    pContents = 'pcnt',
    pClipboard = 'pcli',
    pSelection = 'sele',
    // Equal to keyAEVersion, so the two can't be separate cases of one switch.
    pVersion = 'vers',
};
