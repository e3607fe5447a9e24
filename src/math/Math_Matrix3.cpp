/*
 * Builds, multiplies, inverts and stores row-major 3x3 matrices for 2D transforms. Factories start
 * from the identity the constructor sets and write only their own elements, except Rotation, which
 * clears all nine first. Points are column vectors on the right, with the translation read from
 * the last column, or from the bottom row in the RowTranslation forms. Save and Load walk the nine
 * floats in the same order, so a loaded matrix equals the saved one.
 */
#include "math/Math_Matrix3.h"

#include <cmath>

namespace Math {

Matrix3::Matrix3() { SetIdentity(); }

Matrix3& Matrix3::SetIdentity() {
    // i % 4 == 0 picks elements 0, 4 and 8, the diagonal of a row-major 3x3.
    for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    return *this;
}

Matrix3 Matrix3::Translation(float tx, float ty) {
    Matrix3 result;
    // Elements 2 and 5 are the last column of rows 0 and 1, where TransformPoint reads the offset.
    result.m[2] = tx;
    result.m[5] = ty;
    return result;
}

Matrix3 Matrix3::Translation(const Vector2D& t) { return Translation(t.x, t.y); }

Matrix3 Matrix3::Rotation(float degrees) {
    const float r = degrees * 0.017453292f;
    const float c = static_cast<float>(std::cos(static_cast<double>(r)));
    const float s = static_cast<float>(std::sin(static_cast<double>(r)));
    Matrix3 result;
    for (float& e : result.m) e = 0.0f;
    result.m[0] = c;
    // Row-major, so x' = c x - s y and y' = s x + c y: at 90 degrees (1, 0) goes to about (0, 1).
    result.m[1] = -s;
    result.m[3] = s;
    result.m[4] = c;
    result.m[8] = 1.0f;
    return result;
}

Matrix3 Matrix3::operator*(const Matrix3& b) const {
    Matrix3 result;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            float sum = 0.0f;
            // Row r of this matrix times column c of b; element 3k + c walks down b's column.
            for (int k = 0; k < 3; ++k) sum += m[3 * r + k] * b.m[3 * k + c];
            result.m[3 * r + c] = sum;
        }
    }
    return result;
}

bool Matrix3::operator==(const Matrix3& b) const {
    for (int i = 0; i < 9; ++i)
        if (m[i] != b.m[i]) return false;
    return true;
}

Vector2D& Matrix3::TransformPoint(Vector2D& out, const Matrix3& matrix, const Vector2D& p) {
    const Vector2D q = p;  // out may be p
    out.x = matrix.m[0] * q.x + matrix.m[1] * q.y + matrix.m[2];
    out.y = matrix.m[3] * q.x + matrix.m[4] * q.y + matrix.m[5];
    return out;
}

Vector2D Matrix3::TransformPoint(const Vector2D& p) const {
    Vector2D out;
    return TransformPoint(out, *this, p);
}

Vector2D& Matrix3::TransformPointRowTranslation(Vector2D& out, const Matrix3& matrix, const Vector2D& p) {
    const Vector2D q = p;
    out.x = matrix.m[0] * q.x + matrix.m[1] * q.y + matrix.m[6];
    out.y = matrix.m[3] * q.x + matrix.m[4] * q.y + matrix.m[7];
    return out;
}

Vector2D Matrix3::TransformPointRowTranslation(const Vector2D& p) const {
    Vector2D out;
    return TransformPointRowTranslation(out, *this, p);
}

void Matrix3::Inverse(const Matrix3& matrix, Matrix3& out) {
    const float* a = matrix.m;
    // Expansion along the first row.
    const float det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                      a[2] * (a[3] * a[7] - a[4] * a[6]);
    if (det > -0.0005f && det < 0.0005f) return;
    // Transposed cofactors in row-major order. Example: diag(2, 2, 1) has determinant 4 and
    // adjugate diag(2, 2, 4), so out becomes diag(0.5, 0.5, 1).
    const float adjugate[9] = {
        a[4] * a[8] - a[5] * a[7], a[2] * a[7] - a[1] * a[8], a[1] * a[5] - a[2] * a[4],
        a[5] * a[6] - a[3] * a[8], a[0] * a[8] - a[2] * a[6], a[2] * a[3] - a[0] * a[5],
        a[3] * a[7] - a[4] * a[6], a[1] * a[6] - a[0] * a[7], a[0] * a[4] - a[1] * a[3],
    };
    const float k = 1.0f / det;
    for (int i = 0; i < 9; ++i) out.m[i] = adjugate[i] * k;  // out may be matrix: adjugate is a copy
}

void Matrix3::Save(Core::File& file) const {
    // Element order matches Load, which reads the floats back in the same order.
    for (float e : m) Core::WriteFloat(file, e);
}

void Matrix3::Load(Core::File& file) {
    for (float& e : m) Core::ReadFloat(file, e);
}

Matrix3 operator*(float s, const Matrix3& matrix) {
    Matrix3 result;
    for (int i = 0; i < 9; ++i) result.m[i] = matrix.m[i] * s;
    return result;
}

}  // namespace Math
