// What the data controllers show of a file tree in the title row: how many
// items it holds and how much the volume takes.
#pragma once

struct tDataTreeSummary {
    long entries = 0; // files and folders, the root not counted
    long files = 0;
    long folders = 0;
    long sectors = 0; // 2048-byte sectors of the whole volume
};
