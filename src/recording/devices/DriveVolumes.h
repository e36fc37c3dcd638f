// Whether a volume of the recorder's disc is mounted on the system. Writing
// or erasing over a mounted volume would pull its blocks from under the file
// system.
#pragma once

class CRecorder;

bool DriveHasMountedVolumes(CRecorder* recorder);
