#pragma once
// The 4x4 matrix of every 3D transform: 16 floats in column-major order
// (element 4c + r is row r, column c), translation in elements 12 to 14,
// points as column vectors on the right (p' = M p).

#include <cstddef>

#include "core/Core_File.h"
#include "math/Math_Vector3D.h"

namespace Math {

class Matrix4x4 {
public:
    float m[16];

    // The identity.
    Matrix4x4();

    float& At(int row, int column) { return m[4 * column + row]; }
    float At(int row, int column) const { return m[4 * column + row]; }

    Matrix4x4& SetIdentity();
    static Matrix4x4& Identity(Matrix4x4& out);
    static Matrix4x4 Translation(float x, float y, float z);
    static Matrix4x4 Scaling(float sx, float sy, float sz);
    // Rotation about z by degrees (factor 0.017453292).
    static Matrix4x4& SetRotationZ(Matrix4x4& out, float degrees);
    static Matrix4x4 RotationZ(float degrees);
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    // Depth is only mirrored (z' = -z).
    static Matrix4x4 Orthographic(float left, float right, float bottom, float top);

    // this x b.
    Matrix4x4 operator*(const Matrix4x4& b) const;
    // this x Scaling(sx, sy, sz), column by column: the same elements as the
    // full product wherever this matrix's elements are finite.
    Matrix4x4 TimesScaling(float sx, float sy, float sz) const;
    bool operator==(const Matrix4x4& b) const;

    // out = M p with the translation, no division by w.
    static Vector3D& TransformPoint(Vector3D& out, const Matrix4x4& matrix, const Vector3D& p);
    // TransformPoint of count points, in[i] to out[i]; out and in are either
    // the same array or do not overlap.
    static void TransformPoints(Vector3D* out, const Matrix4x4& matrix, const Vector3D* in, size_t count);
    Vector3D TransformPoint(const Vector3D& p) const;

    void Transpose();
    // Expansion along the first column.
    float Determinant() const;
    // In place; a determinant of exactly 0 leaves the matrix unchanged.
    void Invert();
    // A determinant strictly within 0.0005 of zero gives a copy of matrix.
    static Matrix4x4& Inverse(Matrix4x4& out, const Matrix4x4& matrix);

private:
    float Cofactor(int row, int column) const;
    // Fills the transposed cofactors and returns the determinant.
    float Adjugate(Matrix4x4& adjugate) const;
};

Matrix4x4 operator*(const Matrix4x4& matrix, float s);
// Component r = sum over c of m[4c + r] v[c].
Vector4D operator*(const Matrix4x4& matrix, const Vector4D& v);

// The 16 floats in element order, 64 bytes.
Core::File& WriteMatrix4x4(Core::File& file, const Matrix4x4& matrix);
Core::File& ReadMatrix4x4(Core::File& file, Matrix4x4& matrix);

}  // namespace Math
