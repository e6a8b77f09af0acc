#pragma once
#include <memory>
#include <stdexcept>
#include <string>

namespace ta {

// Shared by an engine object and every handle to it; cleared when the object is destroyed.
struct Life {
    bool alive = true;
};

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    const std::shared_ptr<Life>& life() const { return life_; }
    bool alive() const { return life_->alive; }

private:
    friend class App;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
};

// Thrown when code reaches through a handle whose object has been destroyed.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A handle that knows when its object is gone: it reads as empty after the object is destroyed,
// so a routine or callback that outlives its target asks "alive?" instead of dangling.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? p->life() : nullptr) {}
    Ref(T& p) : Ref(&p) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : ptr_(o.get()), life_(o.get() ? o.get()->life() : nullptr) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    // True when this handle once pointed at an object that is now destroyed.
    bool destroyed() const { return life_ && !life_->alive; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T& Checked() const {
        T* p = get();
        if (!p) throw MissingReferenceError("The object has been destroyed but you are still trying to access it.");
        return *p;
    }
    T* ptr_ = nullptr;
    std::shared_ptr<Life> life_;
};

}  // namespace ta
