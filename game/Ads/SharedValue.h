#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

// A value that an SDK thread replaces and the main thread reads, each time whole. Copies share the one
// value, so a callback can keep a copy that outlives the component whose field it is.
template <class T>
class SharedValue {
public:
    T Load() const {
        std::lock_guard lock(cell_->mutex);
        return cell_->value;
    }
    void Store(T value) {
        std::lock_guard lock(cell_->mutex);
        cell_->value = std::move(value);
    }
    T Exchange(T value) {
        std::lock_guard lock(cell_->mutex);
        return std::exchange(cell_->value, std::move(value));
    }

private:
    struct Cell {
        mutable std::mutex mutex;
        T value{};
    };
    std::shared_ptr<Cell> cell_ = std::make_shared<Cell>();
};

// A bool shared the same way, read and written as one atomic value.
class SharedFlag {
public:
    explicit SharedFlag(bool initial = false) : cell_(std::make_shared<std::atomic<bool>>(initial)) {}
    SharedFlag(const SharedFlag&) = default;
    SharedFlag& operator=(const SharedFlag&) = delete;

    operator bool() const { return cell_->load(); }
    SharedFlag& operator=(bool value) {
        cell_->store(value);
        return *this;
    }

private:
    std::shared_ptr<std::atomic<bool>> cell_;
};
