#pragma once
// The 3x3 matrix of the 2D transforms of collision and physics: nine floats
// in row-major order (element 3r + c), translation in elements 2 and 5.

#include "core/Core_File.h"
#include "math/Math_Vector2D.h"

namespace Math {

class Matrix3 {
public:
    float m[9];

    // The identity.
    Matrix3();
    Matrix3(const Matrix3&) = default;
    Matrix3& operator=(const Matrix3&) = default;

    Matrix3& SetIdentity();
    static Matrix3 Translation(float tx, float ty);
    static Matrix3 Translation(const Vector2D& t);
    // Rotation by degrees (factor 0.017453292), counter-clockwise.
    static Matrix3 Rotation(float degrees);

    // this x b.
    Matrix3 operator*(const Matrix3& b) const;
    bool operator==(const Matrix3& b) const;

    // out = (m0 x + m1 y + m2, m3 x + m4 y + m5).
    static Vector2D& TransformPoint(Vector2D& out, const Matrix3& matrix, const Vector2D& p);
    Vector2D TransformPoint(const Vector2D& p) const;
    // The same rotation part with the translation from elements 6 and 7.
    static Vector2D& TransformPointRowTranslation(Vector2D& out, const Matrix3& matrix, const Vector2D& p);
    Vector2D TransformPointRowTranslation(const Vector2D& p) const;
    // out = adjugate / determinant; a determinant strictly within 0.0005 of
    // zero leaves out untouched.
    static void Inverse(const Matrix3& matrix, Matrix3& out);

    // The nine floats in element order, 36 bytes.
    void Save(Core::File& file) const;
    void Load(Core::File& file);
};

Matrix3 operator*(float s, const Matrix3& matrix);

}  // namespace Math
