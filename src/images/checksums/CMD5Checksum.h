// MD5 (RFC 1321) through libmd, and feeding a run of one byte value without
// building the run.
#pragma once

#include <sys/types.h>
#include <md5.h>

class CMD5Checksum {
public:
    static void UpdateMD5WithConstant(MD5_CTX* context, unsigned char value, unsigned long count);
};
