#pragma once

class FileSystemChange;

// Told by the directory monitor, on the user-interface thread, about changes inside the folders it
// registered. The change belongs to the monitor; keep a reference (addReference) to hold on to it.
class IFileSystemListener {
public:
    virtual void fileSystemChanged(FileSystemChange& change) = 0;

protected:
    ~IFileSystemListener() = default;
};
