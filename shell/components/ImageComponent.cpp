#include "shell/components/ImageComponent.h"

#include "shell/pictures/LaterPictures.h"
#include "shell/pictures/PictureStore.h"

#include <QPaintEvent>
#include <QPainter>

namespace shell {

TImage::TImage(QWidget *parent) : KeepsLook<QWidget>(parent) {}

void TImage::setPicture(const QString &file)
{
    m_waiting = isLaterPicture(file) && !laterPictureBytes(file);
    if (m_waiting) {
        m_file = file;
        m_streamed.reset();
        m_picture = {};
        m_image = {};
        m_size = {};
        update();
        return;
    }
    m_streamed = StreamedPicture::find(file);
    if (m_streamed) {
        m_file = file;
        m_picture = {};
        m_image = {};
        m_size = m_streamed->size();
        update();
        return;
    }
    m_picture = resourcePicture(file);
    m_file = file;
    m_image = m_picture.image();
    m_size = m_image.size();
    if (!isVisible())
        letGo();
    update();
}

void TImage::setPlace(const QRect &place, bool autoSize)
{
    m_place = place;
    m_autoSize = autoSize;
    setGeometry(autoSize ? QRect(place.topLeft(), m_size) : place);
}

void TImage::takeArrivedPicture()
{
    setPicture(m_file);
    setPlace(m_place, m_autoSize);
}

Picture TImage::picture() const
{
    return m_image.isNull() && !m_file.isEmpty() && !m_waiting ? resourcePicture(m_file) : m_picture;
}

void TImage::hold()
{
    if (m_image.isNull() && !m_file.isEmpty() && !m_streamed && !m_waiting) {
        m_picture = resourcePicture(m_file);
        m_image = m_picture.image();
    }
}

void TImage::letGo()
{
    m_picture = {};
    m_image = {};
    forgetUnusedPicturesSoon();
}

QPoint TImage::pictureOffset() const
{
    if (!m_center)
        return {};
    // Half the difference, rounded toward zero as integer division does.
    return {(width() - m_size.width()) / 2, (height() - m_size.height()) / 2};
}

void TImage::showEvent(QShowEvent *)
{
    hold();
}

void TImage::hideEvent(QHideEvent *)
{
    letGo();
}

void TImage::paintEvent(QPaintEvent *event)
{
    if (m_streamed) {
        QPainter painter(this);
        m_streamed->draw(painter, pictureOffset(), event->rect());
        return;
    }
    hold();  // drawn while hidden too, as a picture of the window is taken
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(pictureOffset(), m_image);
}

} // namespace shell
