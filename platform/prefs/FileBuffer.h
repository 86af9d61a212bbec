#pragma once
// Memory for the bytes of a whole file, mapped in one piece with its pages
// made present at once. A stored keyset model can be a few hundred megabytes,
// and touching that much fresh memory page by page costs far more than the
// reading itself.

#include <cstddef>
#include <string_view>

namespace vnl::prefs {

class FileBuffer {
  public:
    FileBuffer() = default;
    ~FileBuffer();
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    // Reads the descriptor to its end into a buffer of `expected` bytes, the
    // size the file was found with. A file that has grown meanwhile is read on,
    // up to maxBytes; the end is probed through a small buffer, so the usual
    // case never moves the bytes read. False on a read error, on more than
    // maxBytes, or when no memory is left.
    bool readAll(int fd, std::size_t expected, std::size_t maxBytes);

    std::string_view view() const { return {data_, size_}; }

  private:
    bool reserve(std::size_t bytes);
    void release();

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace vnl::prefs
