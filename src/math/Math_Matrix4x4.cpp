/*
 * Builds, combines, inverts and stores column-major 4x4 matrices, indexing every element as 4 *
 * column + row. Factories start from the identity or clear all sixteen elements, then set only
 * their own. Inversion goes through Cofactor and Adjugate, and Invert and Inverse differ only in
 * their singular test. WriteMatrix4x4 and ReadMatrix4x4 move the floats as little-endian bytes
 * whatever the host order.
 */
#include "math/Math_Matrix4x4.h"

#include <cmath>
#include <cstring>

namespace Math {

namespace {
constexpr float DegreesToRadians = 0.017453292f;
}

Matrix4x4::Matrix4x4() { SetIdentity(); }

Matrix4x4& Matrix4x4::SetIdentity() {
    // i % 5 == 0 picks 0, 5, 10 and 15, the diagonal whether read by rows or by columns.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return *this;
}

Matrix4x4& Matrix4x4::Identity(Matrix4x4& out) { return out.SetIdentity(); }

Matrix4x4 Matrix4x4::Translation(float x, float y, float z) {
    Matrix4x4 result;
    result.m[12] = x;
    result.m[13] = y;
    result.m[14] = z;
    return result;
}

Matrix4x4 Matrix4x4::Scaling(float sx, float sy, float sz) {
    Matrix4x4 result;
    result.m[0] = sx;
    result.m[5] = sy;
    result.m[10] = sz;
    return result;
}

Matrix4x4& Matrix4x4::SetRotationZ(Matrix4x4& out, float degrees) {
    const float r = degrees * DegreesToRadians;
    const float c = static_cast<float>(std::cos(static_cast<double>(r)));
    const float s = static_cast<float>(std::sin(static_cast<double>(r)));
    for (float& e : out.m) e = 0.0f;
    out.m[0] = c;
    // Column-major: m[1] is row 1, column 0, so x' = c x - s y and y' = s x + c y, the same turn
    // as Matrix3::Rotation.
    out.m[1] = s;
    out.m[4] = -s;
    out.m[5] = c;
    out.m[10] = 1.0f;
    out.m[15] = 1.0f;
    return out;
}

Matrix4x4 Matrix4x4::RotationZ(float degrees) {
    Matrix4x4 result;
    return SetRotationZ(result, degrees);
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
    // Computed in double from half the field of view; f is the cotangent of that half angle.
    const float f = static_cast<float>(1.0 / std::tan(static_cast<double>(fovYDegrees) * 0.5 * 0.017453292519943295));
    Matrix4x4 result;
    for (float& e : result.m) e = 0.0f;
    result.m[0] = f / aspect;
    result.m[5] = f;
    // Maps eye depth -nearZ to -1 and -farZ to +1 after the division by w. Example: nearZ 1 and
    // farZ 3 give m[10] = -2 and m[14] = -3, so z = -3 gives 3 / 3 = 1.
    result.m[10] = (nearZ + farZ) / (nearZ - farZ);
    result.m[14] = 2.0f * nearZ * farZ / (nearZ - farZ);
    // Row 3, column 2: clip w becomes -z, the distance in front of a camera looking along -z.
    result.m[11] = -1.0f;
    return result;
}

Matrix4x4 Matrix4x4::Orthographic(float left, float right, float bottom, float top) {
    Matrix4x4 result;
    for (float& e : result.m) e = 0.0f;
    result.m[0] = 2.0f / (right - left);
    result.m[5] = 2.0f / (top - bottom);
    result.m[10] = -1.0f;
    // This is -(right + left) / (right - left). With left 0 and right 4, m[0] = 0.5 and m[12] =
    // -1, so x = 0 maps to -1 and x = 4 maps to 1.
    result.m[12] = (right + left) / (left - right);
    result.m[13] = (top + bottom) / (bottom - top);
    result.m[15] = 1.0f;
    return result;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const {
    // Column c of the product is the sum, k = 0..3 in that order, of column k
    // of this matrix times b(k, c): each element adds its four products in
    // the same order as a row-by-column loop, column-wise so that the four
    // rows go together.
    Matrix4x4 result;
    const float* a = m;
    for (int c = 0; c < 4; ++c) {
        const float* bc = &b.m[4 * c];
        float* out = &result.m[4 * c];
        // 0 + x, as the running sum starts: a product of -0 then gives +0.
        for (int r = 0; r < 4; ++r) out[r] = 0.0f + a[r] * bc[0];
        for (int k = 1; k < 4; ++k)
            for (int r = 0; r < 4; ++r) out[r] += a[4 * k + r] * bc[k];
    }
    return result;
}

Matrix4x4 Matrix4x4::TimesScaling(float sx, float sy, float sz) const {
    // Column c of the product is column c of this matrix times the scale: the
    // full product's other terms are zeros, which leave its running sums as
    // they were (0 + x as the sum starts, so never -0).
    Matrix4x4 result;
    // A w scale of 1 leaves column 3, the translation, unchanged.
    const float scale[4] = {sx, sy, sz, 1.0f};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) result.m[4 * c + r] = 0.0f + m[4 * c + r] * scale[c];
    return result;
}

bool Matrix4x4::operator==(const Matrix4x4& b) const {
    for (int i = 0; i < 16; ++i)
        if (m[i] != b.m[i]) return false;
    return true;
}

Vector3D& Matrix4x4::TransformPoint(Vector3D& out, const Matrix4x4& matrix, const Vector3D& p) {
    const float* e = matrix.m;
    const Vector3D q = p;  // out may be p
    out.x = e[0] * q.x + e[4] * q.y + e[8] * q.z + e[12];
    out.y = e[1] * q.x + e[5] * q.y + e[9] * q.z + e[13];
    out.z = e[2] * q.x + e[6] * q.y + e[10] * q.z + e[14];
    return out;
}

void Matrix4x4::TransformPoints(Vector3D* out, const Matrix4x4& matrix, const Vector3D* in, size_t count) {
    // The elements read once for all points; each point as TransformPoint
    // computes it.
    const float* e = matrix.m;
    const float e0 = e[0], e1 = e[1], e2 = e[2], e4 = e[4], e5 = e[5], e6 = e[6];
    const float e8 = e[8], e9 = e[9], e10 = e[10], e12 = e[12], e13 = e[13], e14 = e[14];
    for (size_t i = 0; i < count; ++i) {
        // Copying in[i] before writing out[i] is what lets out be the same array as in.
        const Vector3D q = in[i];
        out[i].x = e0 * q.x + e4 * q.y + e8 * q.z + e12;
        out[i].y = e1 * q.x + e5 * q.y + e9 * q.z + e13;
        out[i].z = e2 * q.x + e6 * q.y + e10 * q.z + e14;
    }
}

Vector3D Matrix4x4::TransformPoint(const Vector3D& p) const {
    Vector3D out;
    return TransformPoint(out, *this, p);
}

void Matrix4x4::Transpose() {
    for (int r = 0; r < 4; ++r) {
        // c starts past r, so each off-diagonal pair is swapped exactly once and the diagonal
        // stays put.
        for (int c = r + 1; c < 4; ++c) {
            const float t = At(r, c);
            At(r, c) = At(c, r);
            At(c, r) = t;
        }
    }
}

float Matrix4x4::Cofactor(int row, int column) const {
    // The 3x3 minor without the given row and column, gathered row by row so the same first-row
    // expansion as Matrix3::Inverse applies; an odd row + column negates it.
    float minor[9];
    int n = 0;
    for (int r = 0; r < 4; ++r) {
        if (r == row) continue;
        for (int c = 0; c < 4; ++c) {
            if (c == column) continue;
            minor[n++] = At(r, c);
        }
    }
    const float d = minor[0] * (minor[4] * minor[8] - minor[5] * minor[7]) -
                    minor[1] * (minor[3] * minor[8] - minor[5] * minor[6]) +
                    minor[2] * (minor[3] * minor[7] - minor[4] * minor[6]);
    return ((row + column) % 2 == 0) ? d : -d;
}

float Matrix4x4::Determinant() const {
    float det = 0.0f;
    for (int r = 0; r < 4; ++r) det += At(r, 0) * Cofactor(r, 0);
    return det;
}

float Matrix4x4::Adjugate(Matrix4x4& adjugate) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) adjugate.At(c, r) = Cofactor(r, c);
    float det = 0.0f;
    // adjugate.At(0, r) holds Cofactor(r, 0), so this is the first-column expansion of Determinant
    // without recomputing the cofactors.
    for (int r = 0; r < 4; ++r) det += At(r, 0) * adjugate.At(0, r);
    return det;
}

void Matrix4x4::Invert() {
    Matrix4x4 adjugate;
    const float det = Adjugate(adjugate);
    if (det == 0.0f) return;
    const float k = 1.0f / det;
    for (int i = 0; i < 16; ++i) m[i] = adjugate.m[i] * k;
}

Matrix4x4& Matrix4x4::Inverse(Matrix4x4& out, const Matrix4x4& matrix) {
    Matrix4x4 adjugate;
    const float det = matrix.Adjugate(adjugate);
    if (det > -0.0005f && det < 0.0005f) {
        out = matrix;
        return out;
    }
    const float k = 1.0f / det;
    // out may be matrix: adjugate and det were both taken before out is written.
    for (int i = 0; i < 16; ++i) out.m[i] = adjugate.m[i] * k;
    return out;
}

Matrix4x4 operator*(const Matrix4x4& matrix, float s) {
    Matrix4x4 result;
    for (int i = 0; i < 16; ++i) result.m[i] = matrix.m[i] * s;
    return result;
}

Vector4D operator*(const Matrix4x4& matrix, const Vector4D& v) {
    float out[4];
    for (int r = 0; r < 4; ++r) {
        float sum = 0.0f;
        // Element 4c + r is row r, column c, so this is the row-by-column product M v.
        for (int c = 0; c < 4; ++c) sum += matrix.m[4 * c + r] * v[c];
        out[r] = sum;
    }
    return Vector4D(out[0], out[1], out[2], out[3]);
}

Core::File& WriteMatrix4x4(Core::File& file, const Matrix4x4& matrix) {
    uint8_t bytes[64];
    for (int i = 0; i < 16; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &matrix.m[i], 4);
        // Byte b holds bits 8b to 8b + 7, low byte first on every host: 1.0f, whose bits are
        // 0x3F800000, is written as 00 00 80 3F.
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
    }
    file.Write(bytes, 64);
    return file;
}

Core::File& ReadMatrix4x4(Core::File& file, Matrix4x4& matrix) {
    // A file that has already failed, or that fails on this read, leaves matrix unchanged; the
    // bytes are decoded only after a full read.
    if (file.HasFailed()) return file;
    uint8_t bytes[64] = {};
    file.Read(bytes, 64);
    if (file.HasFailed()) return file;
    for (int i = 0; i < 16; ++i) {
        uint32_t bits = 0;
        for (int b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(bytes[4 * i + b]) << (8 * b);
        std::memcpy(&matrix.m[i], &bits, 4);
    }
    return file;
}

}  // namespace Math
