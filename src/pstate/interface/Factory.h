#pragma once

#include <map>
#include <memory>

#include "cpu/CPUFeatures.h"

// Family-keyed factories. Each family's P-state code contributes small static factory objects
// that register themselves before the entry point runs; everyone else asks `make` for the
// product of the running family and gets none when that family has no implementation.
//
// Each instantiation keeps its own registry. It is created on the heap by the first factory
// constructed for that instantiation and lives until the process ends, so registration works
// whatever order static objects are initialised in (the pointer itself is constant-initialised).
template <class Key, class Product, class Param>
class Factory {
public:
    Factory(const Factory&) = delete;
    Factory& operator=(const Factory&) = delete;

    // Builds a new product; the caller owns it. None when nothing could be built.
    virtual std::unique_ptr<Product> create(Param* param) = 0;

    // The product of the factory registered under `key`, or none when no factory of this
    // instantiation was ever registered under it. Exceptions of `create` pass through.
    static std::unique_ptr<Product> make(const Key& key, Param* param)
    {
        if (!registry) return nullptr;
        const auto found = registry->find(key);
        if (found == registry->end()) return nullptr;
        return found->second->create(param);
    }

protected:
    // A later registration under the same key replaces the earlier one.
    explicit Factory(const Key& key)
    {
        if (!registry) registry = new Registry;
        (*registry)[key] = this;
    }
    // Factories are static objects never deleted through this base.
    ~Factory() = default;

private:
    using Registry = std::map<Key, Factory*>;
    static inline Registry* registry = nullptr;
};

template <class Product, class Param>
class FamilyFactory : public Factory<CPUFeatures::Family, Product, Param> {
protected:
    explicit FamilyFactory(CPUFeatures::Family family) : Factory<CPUFeatures::Family, Product, Param>(family)
    {
    }
    ~FamilyFactory() = default;
};
