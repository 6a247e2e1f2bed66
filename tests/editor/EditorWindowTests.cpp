/*
 * The editor opens at 850 by 580 and cannot be resized.
 */
#include "QuavelTestFixture.h"

TEST_F (EditorTest, OpensAtItsFixedSize)
{
    EXPECT_EQ (editor->getWidth(), 850);
    EXPECT_EQ (editor->getHeight(), 580);
    EXPECT_FALSE (editor->isResizable());
}
