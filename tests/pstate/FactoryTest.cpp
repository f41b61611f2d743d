/*
 * Checks how FamilyFactory::make picks a factory by CPU family. The static factories hand their
 * family to the base constructor, so they are registered before the first test and shared by the
 * whole file. Each test passes its own Request, and the product's madeBy and the request's call
 * count show which factory answered and how often.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "pstate/interface/Factory.h"

namespace {

struct Product {
    int madeBy = 0;
};

struct Request {
    int calls = 0;
};

using ProductFactory = FamilyFactory<Product, Request>;

template <int Id>
class TestFactory : public FamilyFactory<Product, Request> {
public:
    explicit TestFactory(CPUFeatures::Family family) : FamilyFactory(family) {}
    std::unique_ptr<Product> create(Request* request) override
    {
        // The request is dereferenced unchecked, so callers must pass a non-null one.
        ++request->calls;
        return std::make_unique<Product>(Product{Id});
    }
};

class ThrowingFactory : public FamilyFactory<Product, Request> {
public:
    ThrowingFactory() : FamilyFactory(CPUFeatures::Family16h) {}
    std::unique_ptr<Product> create(Request*) override
    {
        throw std::runtime_error("QVR Tools Driver failed to load.");
    }
};

// Static objects, registered before main runs. Within one file they are constructed in order,
// so the second factory under Family14h is the later registration.
TestFactory<1> family12h(CPUFeatures::Family12h);
TestFactory<2> earlierFamily14h(CPUFeatures::Family14h);
TestFactory<3> laterFamily14h(CPUFeatures::Family14h);
ThrowingFactory family16h;

// An instantiation no factory registers in.
struct Unmade {};
using UnmadeFactory = FamilyFactory<Unmade, Request>;

TEST(FamilyFactory, MakeAsksTheFactoryRegisteredForTheFamily)
{
    Request request;
    auto product = ProductFactory::make(CPUFeatures::Family12h, &request);
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->madeBy, 1);
    EXPECT_EQ(request.calls, 1);
}

TEST(FamilyFactory, LaterRegistrationReplacesTheEarlier)
{
    Request request;
    auto product = ProductFactory::make(CPUFeatures::Family14h, &request);
    ASSERT_NE(product, nullptr);
    // Id 3 is laterFamily14h; the single call below shows that the replaced factory was not asked
    // as well.
    EXPECT_EQ(product->madeBy, 3);
    EXPECT_EQ(request.calls, 1);
}

TEST(FamilyFactory, FamiliesWithoutFactoryGiveNone)
{
    for (auto family : {CPUFeatures::FamilyUnknown, CPUFeatures::Family06h, CPUFeatures::Family0Fh,
                        CPUFeatures::Family10h, CPUFeatures::Family11h, CPUFeatures::Family15h}) {
        // Declared inside the loop so that the count starts at 0 for each family.
        Request request;
        EXPECT_EQ(ProductFactory::make(family, &request), nullptr) << family;
        EXPECT_EQ(request.calls, 0);
    }
}

TEST(FamilyFactory, InstantiationWithoutRegistryGivesNone)
{
    Request request;
    // Family12h has a factory for Product, so null here shows that registrations are kept per
    // instantiation.
    EXPECT_EQ(UnmadeFactory::make(CPUFeatures::Family12h, &request), nullptr);
}

TEST(FamilyFactory, ExceptionsOfCreatePassThrough)
{
    Request request;
    // Checks only the exception type, not its message.
    EXPECT_THROW(ProductFactory::make(CPUFeatures::Family16h, &request), std::runtime_error);
}

}  // namespace
