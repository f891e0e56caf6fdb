#pragma once

#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

// The app-wide services and controllers, created once at start-up and looked up by type.
// Screens find what they need here and never create their own.
class Registry {
public:
    template <typename T>
    static T &put(std::unique_ptr<T> object) {
        T &ref = *object;
        entries()[std::type_index(typeid(T))] = std::shared_ptr<void>(std::move(object));
        return ref;
    }

    // Registers an object that something else owns; the owner removes it before it goes.
    template <typename T>
    static void putUnowned(T &object) {
        entries()[std::type_index(typeid(T))] = std::shared_ptr<void>(&object, [](void *) {});
    }

    template <typename T>
    static void remove(const T &object) {
        if (tryFind<T>() == &object)
            entries().erase(std::type_index(typeid(T)));
    }

    template <typename T>
    static T &find() {
        T *object = tryFind<T>();
        if (!object)
            throw std::logic_error(std::string("not registered: ") + typeid(T).name());
        return *object;
    }

    template <typename T>
    static T *tryFind() {
        const auto it = entries().find(std::type_index(typeid(T)));
        return it == entries().end() ? nullptr : static_cast<T *>(it->second.get());
    }

    // Tests start each case from an empty registry; the application never calls this.
    static void clear() { entries().clear(); }

private:
    static std::unordered_map<std::type_index, std::shared_ptr<void>> &entries() {
        static std::unordered_map<std::type_index, std::shared_ptr<void>> map;
        return map;
    }
};
