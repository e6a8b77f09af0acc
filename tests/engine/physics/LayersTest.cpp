/*
 * Checks the table of layer names and the matrix of ignored layer pairs. Both are set on an app
 * and read through static calls, which need an App::Scope to select that app. Writing a name, and
 * setting or reading a pair, throws for a layer outside 0 to 31, while name lookups answer with -1
 * or an empty string.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/physics/Layers.h"
#include "engine/physics/Physics2D.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

TEST(Layers, NamesAreProjectDataOfEachApp) {
    auto app = test::MakeApp();
    auto other = test::MakeApp("other");
    LayerNames& names = app->Get<LayerNames>();
    names.Set(8, "Player");
    names.Set(9, "InvisiblePlayer");
    EXPECT_THROW(names.Set(32, "Nope"), std::out_of_range);
    EXPECT_THROW(names.Set(-1, "Nope"), std::out_of_range);

    App::Scope scope(*app);
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("InvisiblePlayer"), 9);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1) << "unnamed layers are not found by an empty name";
    EXPECT_EQ(LayerMask::LayerToName(8), "Player");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    // An unknown name adds no bit instead of spoiling the mask: bits 8 and 9 give 768.
    EXPECT_EQ(LayerMask::GetMask({"Player", "InvisiblePlayer", "Nope"}), (1 << 8) | (1 << 9));
    EXPECT_EQ(other->Get<LayerNames>().NameToLayer("Player"), -1);
}

TEST(Layers, CollisionMatrixIsSymmetricAndChecked) {
    auto app = test::MakeApp();
    App::Scope scope(*app);
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(8, 9));
    Physics2D::IgnoreLayerCollision(9, 8);
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(8, 9));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(8, 8));
    // The highest layer paired with itself covers the last cell of the matrix.
    Physics2D::IgnoreLayerCollision(31, 31);
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(31, 31));
    Physics2D::IgnoreLayerCollision(8, 9, false);
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(9, 8));
    EXPECT_THROW(Physics2D::IgnoreLayerCollision(0, 32), std::out_of_range);
    EXPECT_THROW(Physics2D::GetIgnoreLayerCollision(-1, 0), std::out_of_range);
}

}  // namespace
}  // namespace ta
