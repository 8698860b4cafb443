#pragma once
// This thread in a single-threaded COM apartment for the life of the object.
namespace win32 {

class com_apartment {
public:
    com_apartment();  // raises com_error when COM cannot be initialised
    com_apartment(const com_apartment&) = delete;
    com_apartment& operator=(const com_apartment&) = delete;
    ~com_apartment();
};

}  // namespace win32
