// Where the two path tables of one hierarchy lie (absolute sectors) and their
// size in bytes.
#pragma once

struct tPathTableInfo {
    long lLocation;
    long mLocation;
    long size;
};
